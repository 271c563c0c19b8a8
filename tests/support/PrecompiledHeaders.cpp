// The translation unit that valdra_test_headers compiles to make the test
// programs' shared precompiled header (tests/CMakeLists.txt); it has no
// code of its own.
