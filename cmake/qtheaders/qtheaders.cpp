// The host of the shared precompiled Qt headers (cmake/QtHeaders.cmake); it compiles to nothing.
