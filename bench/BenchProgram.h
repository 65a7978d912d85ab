#pragma once

#include "CatalogueHandle.h"
#include "HandleRegistry.h"
#include "MainController.h"
#include "MainWindow.h"
#include "ProgramState.h"

namespace bench {

// The program as main() puts it together, for benchmarks that go through its
// window and controller as a user's command would.
struct Program
{
    ProgramState state;
    HandleRegistry handles;
    CatalogueHandle store{&handles};
    MainWindow window;
    MainController controller{handles, store, state, window};
};

} // namespace bench
