// The interface texts, images and animations are compiled into this library as Qt resources
// (see CMakeLists.txt); this file gives the library its one object file.
namespace korvane::resources {
const char *const name = "korvane-resources";
}
