#pragma once

// The busy cursor for as long as the guard lives; it is restored on every way out of the scope, or
// earlier by restore() (for a message shown in the middle of the work).
namespace ui {

class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    void restore();

private:
    bool m_active = true;
};

} // namespace ui
