// Links every object of engine/core and nothing else of its own; see tools/check_core_closure.cmake.
int main() { return 0; }
