// A shared library that is no language module: it exports no QzInitialize.
extern "C" int qzPlainLibraryValue() { return 1; }
