#include <gtest/gtest.h>
#include <cstdio>
#include "kit_fixtures.h"
using namespace engine; using namespace kits; using namespace kitstest;
static void drive(int kind) {
    Engine e;
    if (kind == 0) flatGround(e, 400);
    else if (kind == 1) flatGround(e, 3000);
    else { auto* g = e.createObject("G"); g->transform.localScale = {100, 1, 100}; g->addComponent<MeshCollider>()->mesh = "Plane"; }
    CarController* car = makeCar(e, {0, 0.6f, 0});
    runSeconds(e, 1.5);
    printf("kind %d rest y=%f\n", kind, car->transform().position().y);
    car->throttleInput = 1;
    for (int s = 1; s <= 10; ++s) { runSeconds(e, 1); if (s % 2 == 0) printf("  t=%d speed=%.1f z=%.1f y=%.3f\n", s, car->speed, car->transform().position().z, car->transform().position().y); }
}
TEST(Scratch, Print) { drive(0); drive(1); drive(2); }
