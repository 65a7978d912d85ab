#pragma once

#include <thread>

// Loads the system's font configuration on a thread of its own while the
// toolkit starts: the window's first text would otherwise wait for it on the
// main thread, some 10 ms. The toolkit later finds it loaded.
class FontWarmUp final
{
public:
    FontWarmUp();
    // Waits for it.
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    // Waits for it, so that the toolkit doesn't load a second one meanwhile.
    void wait();

private:
    std::thread m_thread;
};
