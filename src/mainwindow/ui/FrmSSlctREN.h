#pragma once
// The choice of business and construction classes for main and incidental works, ranked by the
// order of clicks. The ranks live in TSSlctRENTree; the dialog lists them and passes clicks on.
#include "mainwindow/SSlctREN.h"
#include "mainwindow/ui/DialogParts.h"

#include <array>
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace zq {

class TFrmSSlctREN3 : public TEntryDialog
{
public:
    explicit TFrmSSlctREN3(QWidget *owner = nullptr);
    ~TFrmSSlctREN3() override;

    // The previous choice (or fresh trees, none chosen) of main and incidental works; MainOnly
    // shows the one page " 工  事 " of the national master sets.
    void Setup(int action, std::unique_ptr<TSSlctRENTree> main,
               std::unique_ptr<TSSlctRENTree> incidental, bool mainOnly);
    std::unique_ptr<TSSlctRENTree> TakeMain() { return std::move(m_trees[0]); }
    std::unique_ptr<TSSlctRENTree> TakeIncidental() { return std::move(m_trees[1]); }

    void BtnOKClick();

    QTabWidget *PnlKoji = nullptr;
    QListWidget *LBTrLvlI_Master = nullptr;
    QListWidget *LBTrLvlU_Master = nullptr;
    QListWidget *LBTrLvlI_Slave = nullptr;
    QListWidget *LBTrLvlU_Slave = nullptr;

protected:
private:
    QWidget *BuildPage(int page);
    void FillBusiness(int page);
    void BusinessClick(int page);
    void SelectionToggled(int page);
    void ClassClick(int page, int row);
    void FillClasses(int page);

    int m_action = 2;
    std::array<std::unique_ptr<TSSlctRENTree>, 2> m_trees;
    std::array<QListWidget *, 2> m_business{};
    std::array<QListWidget *, 2> m_classes{};
    std::array<QLabel *, 2> m_classHeaders{};
    std::array<std::vector<TRenClass *>, 2> m_listed;
};

} // namespace zq
