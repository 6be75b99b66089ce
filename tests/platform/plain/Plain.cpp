// A shared library that carries no product version.
int plainLibraryAnswer() { return 42; }
