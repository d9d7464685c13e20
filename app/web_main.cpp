// torvel in a web page: the program on the web backend. The page embeds the
// demo world and palette in its file system, or the ones a person gave it.
// When the page's setting asks for it, the session is recorded as an
// `rvx play` script that the page offers as a download.
#include <memory>

#include "app/program.h"
#include "platform/clock.h"
#include "platform/pc.h"
#include "platform/web/page.h"

int main() {
  auto page = std::make_unique<torvel::web::Page>();
  torvel::MonotonicClock clock;
  auto pc = std::make_unique<torvel::Pc>(clock, page.get());
  auto state = std::make_unique<torvel::SystemState>();
  page->recordIfAsked(*pc);
  return page->run(*pc, [&] { return torvel::runProgram(*pc, *state); });
}
