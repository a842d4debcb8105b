/*
 * Keeps the progress numbers and passes them on to the bar at once. Outside step mode the inner
 * range maps straight onto the bar; in step mode the step setters give the bar its range in
 * thousandths of a step, and SetPosition fills in the current step's share. The setters of bounds
 * and positions do nothing while locked.
 */
#include "controls/ProgressState.h"

#include "foundation/Random.h"

#include <algorithm>
#include <cmath>

namespace zq {

namespace {
constexpr int kStepUnits = 1000;
} // namespace

TProgressState::TProgressState(IProgressBar &ownBar)
    : m_bar(&ownBar)
{
}

void TProgressState::SetProgressBar(IProgressBar *bar)
{
    if (bar)
        m_bar = bar;
}

void TProgressState::SetMin(int value)
{
    if (m_locked)
        return;
    m_min = value;
    m_position = value;
    if (m_stepMode)
        return;
    // The maximum is raised before the minimum, so the bar is not given a minimum above its
    // maximum.
    if (m_bar->Maximum() < m_min)
        m_bar->SetMaximum(m_min);
    m_bar->SetMinimum(m_min);
}

void TProgressState::SetMax(int value)
{
    if (m_locked)
        return;
    m_max = value;
    if (!m_stepMode)
        m_bar->SetMaximum(std::max(value, m_min));
}

int TProgressState::GetPosition() const
{
    return std::max(m_min, m_position);
}

bool TProgressState::SetPosition(int value)
{
    if (m_locked)
        return false;
    m_position = std::min(value, m_max);
    if (!m_stepMode) {
        m_bar->SetPosition(m_position);
    } else {
        // With step 2, a range of 0 to 4 and position 1, the bar gets 2000 + 250 = 2250.
        const int base = std::max(m_stepMin, m_stepPosition) * kStepUnits;
        int position = base;
        if (m_position > m_min) {
            // A zero-width range falls back to the base.
            const double share = double(m_position - m_min) / double(m_max - m_min) * kStepUnits;
            if (std::isfinite(share))
                position = base + int(std::trunc(share));
        }
        m_bar->SetPosition(position);
    }
    return m_abortable && RandomInt(10) == 0;
}

void TProgressState::SetStepMin(int value)
{
    if (m_locked)
        return;
    m_stepMin = value;
    m_stepPosition = value;
    if (m_bar->Maximum() < value * kStepUnits)
        m_bar->SetMaximum(value * kStepUnits);
    m_bar->SetMinimum(value * kStepUnits);
}

void TProgressState::SetStepMax(int value)
{
    if (m_locked)
        return;
    m_stepMax = value;
    m_bar->SetMaximum(value * kStepUnits);
}

void TProgressState::SetStepPosition(int value)
{
    if (m_locked)
        return;
    m_stepPosition = value;
    m_bar->SetPosition(std::max(value, m_stepMin) * kStepUnits);
}

int TProgressState::GetStepPosition() const
{
    return std::max(m_stepMin, m_stepPosition);
}

// Works even while locked, and leaves the bounds and the stored positions as they are.
void TProgressState::Restart()
{
    m_bar->SetPosition(0);
    m_aborted = false;
}

} // namespace zq
