// Linked into the targets that lay text out (Qt's rich text loads fonts).
//
// The font library keeps a small cache (about 300 bytes) that it frees only
// when the process unloads it, after the exit-time leak check: not a leak of
// ours, and it does not grow.

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
