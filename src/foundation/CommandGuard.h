#pragma once
// The program's one command guard: every menu command of the main window and of the sheet
// editors takes it on entry; the application's idle handler clears it.

namespace zq {

// Set while a command runs; cleared only when the event queue has gone idle, so one command
// runs per idle cycle and a second one arriving before that is dropped.
class TCommandGuard
{
public:
    // False (and nothing changes) when a command holds the guard; else takes it.
    bool Enter();
    void Set() { m_set = true; }
    void Clear() { m_set = false; }
    bool IsSet() const { return m_set; }

private:
    bool m_set = false;
};
// The program's one guard.
TCommandGuard &CommandGuard();
// Clears the guard whenever the event loop is about to wait for events (the idle handler).
// Installing it again changes nothing.
void InstallCommandGuardIdleHandler();

// Run state that the cost modules read during a recalculation run: the two key flags that a
// full recalculation takes from Shift (first) and Shift with Ctrl (second), and the two flags
// of the recalculation after a C33 hand-over import.
struct TRunStateFlags
{
    bool ReCalcKey1 = false;
    bool ReCalcKey2 = false;
    bool HandoverReCalc1 = false;
    bool HandoverReCalc2 = false;
};
TRunStateFlags &RunStateFlags();

} // namespace zq
