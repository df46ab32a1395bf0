// Linked into the targets whose input reaches Qt's JSON parser.
//
// Qt 5.15's parser leaks the earlier value of a duplicated key when that
// value is an object or an array (about 50 bytes per duplicate), inside
// QJsonDocument::fromJson and before any of our code sees the document
// (corpus/entityjson/qt-duplicate-key-leak). A suppression cannot tell that
// leak apart: its allocation stack runs through Qt's frames, which the fast
// unwinder cannot follow, and with full stacks a nested duplicate is deeper
// than any stack kept. So these targets run without leak reports; memory that
// keeps growing still ends a run through libFuzzer's RSS limit.

extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}
