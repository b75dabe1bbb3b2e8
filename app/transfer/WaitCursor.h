#pragma once

// The hour-glass for every window of the program while a handler works; the normal cursor
// comes back when the guard goes out of scope, also when an error unwinds the handler.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();

    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
