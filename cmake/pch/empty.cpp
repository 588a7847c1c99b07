// The precompiled headers need a source file to be built with; this one has no code.
