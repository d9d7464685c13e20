// torvel in a web page: the program on the web backend. The page embeds the
// demo world and palette in its file system, or the ones a person gave it.
// When the page's setting asks for it, the session is recorded as an
// `rvx play` script that the page offers as a download.
#include <memory>

#include "app/program.h"
#include "platform/clock.h"
#include "platform/pc.h"
#include "platform/web/page.h"
#include "render/caster_paths.h"

// For the page's script and its tests: the caster path the program draws
// with (as ?caster= asks, else the default: the widest native path).
extern "C" __attribute__((used)) const char* torvel_page_caster() {
  return torvel::chosenCasterPath().name;
}

int main() {
  auto page = std::make_unique<torvel::web::Page>();
  torvel::MonotonicClock clock;
  auto pc = std::make_unique<torvel::Pc>(clock, page.get());
  auto state = std::make_unique<torvel::SystemState>();
  page->recordIfAsked(*pc);
  return page->run(*pc, [&] { return torvel::runProgram(*pc, *state); });
}
