// Owns the precompiled standard headers that every engine library shares; it holds no code.
