// The caster paths' processor checks and the choice among them.
#include "render/caster_paths.h"

#include <cstdlib>
#include <cstring>

namespace torvel {

bool processorRunsAnyPath() {
  return true;
}

bool processorHasAvx2() {
#if defined(__x86_64__)
  // A Caster may be created before the run-time library has looked at the
  // processor (in a static initialiser): look now.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

bool processorHasAvx512() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl") &&
         __builtin_cpu_supports("avx512cd");
#else
  return false;
#endif
}

size_t casterPathIndex(const CasterPath& path) {
  return static_cast<size_t>(&path - kCasterPaths);
}

const CasterPath* casterPathNamed(const char* name) {
  for (const CasterPath& path : kCasterPaths)
    if (std::strcmp(name, path.name) == 0) return &path;
  return nullptr;
}

const CasterPath& widestCasterPath() {
  for (size_t i = kCasterPathCount; i-- > 0;)
    if (kCasterPaths[i].runs()) return kCasterPaths[i];
  return kCasterPaths[0];
}

const CasterPath& defaultCasterPath() {
  for (size_t i = kCasterPathCount; i-- > 0;)
    if (kCasterPaths[i].native && kCasterPaths[i].cast != nullptr && kCasterPaths[i].runs())
      return kCasterPaths[i];
  return kCasterPaths[0];
}

const CasterPath& chosenCasterPath() {
  const char* wanted = std::getenv("TORVEL_CASTER");
  if (wanted != nullptr) {
    const CasterPath* path = casterPathNamed(wanted);
    if (path != nullptr && path->runs()) return *path;
  }
  return defaultCasterPath();
}

}  // namespace torvel
