#pragma once
// What a progress window shows and how it drives its bar: an inner range and position, an
// optional outer "step" level in which each step owns 1000 units of the bar, a lock that makes
// every change of a bound or position be ignored, and the user's wish to abort.
namespace zq {

// The bar driven: the window's own, or one that another window lends it.
class IProgressBar
{
public:
    virtual ~IProgressBar() = default;
    virtual int Minimum() const = 0;
    virtual int Maximum() const = 0;
    virtual int Position() const = 0;
    virtual void SetMinimum(int value) = 0;
    virtual void SetMaximum(int value) = 0;
    // Held inside the bar's range.
    virtual void SetPosition(int value) = 0;
};

class TProgressState
{
public:
    explicit TProgressState(IProgressBar &ownBar);

    // From now on every bar operation goes to Bar; nullptr is ignored.
    void SetProgressBar(IProgressBar *bar);
    IProgressBar &Bar() const { return *m_bar; }

    void SetStepMode(bool on) { m_stepMode = on; }
    bool StepMode() const { return m_stepMode; }

    // The inner level. SetMin also puts the position at Min; outside step mode both bounds
    // reach the bar, a maximum below Min as Min.
    void SetMin(int value);
    void SetMax(int value);
    int GetMin() const { return m_min; }
    int GetMax() const { return m_max; }
    // Never below Min.
    int GetPosition() const;
    // Above Max stores Max. In step mode the bar stands at the step's base plus the step's share
    // of (Position - Min) / (Max - Min). True when the caller should let events run now: about
    // one call in ten while the window is abortable.
    bool SetPosition(int value);

    // The outer level, on the bar whether or not step mode is on.
    void SetStepMin(int value);
    void SetStepMax(int value);
    void SetStepPosition(int value);
    int GetStepPosition() const;
    int GetStepMax() const { return m_stepMax; }

    void SetAbortable(bool on) { m_abortable = on; }
    bool Abortable() const { return m_abortable; }
    void SetLocked(bool on) { m_locked = on; }
    bool Locked() const { return m_locked; }
    bool Aborted() const { return m_aborted; }
    void SetAborted() { m_aborted = true; }
    // A new run: the bar at 0 and no abort.
    void Restart();

private:
    IProgressBar *m_bar;
    bool m_stepMode = false;
    int m_min = 0;
    int m_max = 0;
    int m_position = 0;
    int m_stepMin = 0;
    int m_stepMax = 0;
    int m_stepPosition = 0;
    bool m_abortable = false;
    bool m_aborted = false;
    bool m_locked = false;
};

} // namespace zq
