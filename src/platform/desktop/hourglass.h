#pragma once
// The hourglass pointer: an application override cursor. On and off do not nest (turning it
// on twice and off once shows the normal pointer), as the program's long tasks expect.
namespace desk {

void SetHourglass(bool on);
bool IsHourglassOn();

// Shows the hourglass for a scope and puts back whatever was shown before.
class HourglassScope {
public:
    HourglassScope();
    ~HourglassScope();
    HourglassScope(const HourglassScope&) = delete;
    HourglassScope& operator=(const HourglassScope&) = delete;

private:
    bool m_wasOn;
};

} // namespace desk
