// The object that owns the test programs' shared precompiled headers; it compiles to nothing.
