// Compiles the precompiled header of its target; the other targets of that kind reuse it.
