#pragma once
// A design-file host without a window for the tests that write and read design files.
#include "mainwindow/DesignFileIO.h"

namespace zqtest {

class FileHost : public zq::IDesignFileHost
{
public:
    explicit FileHost(zq::IDesignTreeView &tree)
        : m_tree(tree)
    {
    }
    void SetProgressMaximum(int) override {}
    void ProgressStep() override {}
    zq::IDesignTreeView &TreeView() override { return m_tree; }
    std::optional<bool> AskUnitSheetsAsPriceSheets() override { return false; }

private:
    zq::IDesignTreeView &m_tree;
};

} // namespace zqtest
