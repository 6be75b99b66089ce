// A shared library that carries no product version.
extern "C" int plainLibraryAnswer() { return 42; }
