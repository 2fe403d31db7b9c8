// jemalloc reads its settings from this symbol when the program starts (MALLOC_CONF in the
// environment still comes on top). Huge pages for the records of a build, whose pages are each
// touched once as the build fills them; one arena, as the build's few threads take their small
// pieces from caches of their own and more arenas only leave more pages half used.
extern "C" {
extern const char* const malloc_conf;
const char* const malloc_conf = "narenas:1,thp:always";
}
