#pragma once
// The business classes of main, incidental and compensation works of up to three works. The
// lists live in TSSlctREJModel; the dialog shows them and passes the buttons on.
#include "mainwindow/SSlctREJ.h"
#include "mainwindow/ui/DialogParts.h"

#include <array>

class QListWidget;
class QPushButton;
class QTabWidget;

namespace zq {

class TFrmSSlctREJ : public TEntryDialog
{
public:
    explicit TFrmSSlctREJ(QWidget *owner = nullptr);

    // The level-0 classes offered (master order) and the action (7 closes with OK at once).
    void Setup(int action, const std::vector<TREJClass> &classes);
    void LoadLists(const TREJCodeLists &codes);
    void StoreLists(TREJCodeLists &codes, TREJCodeLists &names) const;
    TSSlctREJModel &Model() { return m_model; }

    // The buttons of a list kind (0 main, 1 incidental, 2 compensation) on the active page.
    void AddClick(int kind);
    void RemoveClick(int kind);
    void UpClick(int kind);
    void DownClick(int kind);
    void BtnOKClick();

    QListWidget *LstTrLvlI = nullptr;
    QTabWidget *PnlKoji = nullptr;
    // LstMaster_1, LstSlave1_1, LstSlave2_1, LstMaster_2 ... in list order.
    std::array<QListWidget *, kREJLists> Lists{};

protected:
private:
    QWidget *BuildPage(int works);
    int ActiveList(int kind) const;
    std::vector<int> SelectedRows(QListWidget *list) const;
    void ShowList(int list, const std::vector<int> &selected = {});
    bool Run(int list, const std::function<std::vector<int>()> &change);

    int m_action = 2;
    TSSlctREJModel m_model;
};

} // namespace zq
