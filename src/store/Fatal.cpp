/*
 * Prints a fatal message, passes it to the installed handler, if there is one, and ends the
 * process.
 */
#include "Fatal.h"

#include <cstdio>
#include <cstdlib>

namespace store {

namespace {

FatalHandler& handler()
{
    static FatalHandler installed;
    return installed;
}

} // namespace

void setFatalHandler(FatalHandler handler_)
{
    handler() = std::move(handler_);
}

void reportFatal(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    if (handler())
        handler()(message);
    // _Exit runs neither destructors nor atexit functions.
    std::_Exit(EXIT_FAILURE);
}

} // namespace store
