#pragma once
// The settings in force at their built-in defaults for each test, and the sheet-kind table's
// custom names restored afterwards.
#include "ZqTest.h"
#include "foundation/SheetKinds.h"
#include "foundation/ZQRegistry.h"

#include <gtest/gtest.h>
#include <vector>

namespace zqtest {

class ConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zq::ApplyBuiltInDefaults(zq::GlobalSettings, {});
        for (const zq::TSheetKind &k : zq::SheetKindTable())
            m_names.push_back({k.UserNameFlag, k.UserName});
    }
    void TearDown() override
    {
        zq::GlobalSettings = zq::TZQRegistry{};
        size_t i = 0;
        for (zq::TSheetKind &k : zq::SheetKindTable()) {
            k.UserNameFlag = m_names[i].first;
            k.UserName = m_names[i].second;
            ++i;
        }
    }
    static zq::TZQRegistry Defaults()
    {
        zq::TZQRegistry r;
        zq::ApplyBuiltInDefaults(r, {});
        return r;
    }

private:
    std::vector<std::pair<bool, QString>> m_names;
};

} // namespace zqtest
