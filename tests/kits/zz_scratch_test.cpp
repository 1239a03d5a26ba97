/*
 * Rides a bike through standing still, full gas and a turn on flat ground, then over a ramp in a
 * second engine, and prints speed, lean, pitch and crash state at intervals. Nothing is asserted,
 * so the printed figures have to be read.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "kit_fixtures.h"
using namespace engine; using namespace kits; using namespace kitstest;
TEST(Scratch, Bike) {
    {
    Engine e; flatGround(e);
    BikeController* b = makeBike(e, {0, 0.6f, 0});
    for (int s = 0; s < 6; ++s) { runSeconds(e, 5); printf("alone t=%d lean=%.2f pitch=%.2f y=%.3f crashed=%d\n", (s+1)*5, b->lean, b->pitch, b->transform().position().y, b->crashed); }
    b->throttleInput = 1;
    for (int s = 0; s < 8; ++s) { runSeconds(e, 0.25); printf("gas t=%.2f speed=%.1f pitch=%.1f lean=%.1f\n", (s+1)*0.25, b->speed, b->pitch, b->lean); }
    // With the two seconds sampled above, the bike has had five seconds of full gas before it
    // turns.
    runSeconds(e, 3);
    b->throttleInput = 0.5f; b->steerInput = 1;
    for (int s = 0; s < 6; ++s) { runSeconds(e, 0.5); Vec3 f = b->transform().forward(); printf("turn speed=%.1f lean=%.1f fwd=(%.2f,%.2f) crashed=%d\n", b->speed, b->lean, f.x, f.z, b->crashed); }
    }
    {
    Engine e; flatGround(e); ramp(e, 15, 8, 25);
    BikeController* b = makeBike(e, {0, 0.6f, 0});
    runSeconds(e, 1);
    b->throttleInput = 1;
    for (int s = 0; s < 12; ++s) { runSeconds(e, 0.5); printf("ramp t=%.1f speed=%.1f z=%.1f y=%.2f pitch=%.1f crashed=%d\n", (s+1)*0.5, b->speed, b->transform().position().z, b->transform().position().y, b->pitch, b->crashed); }
    }
}
