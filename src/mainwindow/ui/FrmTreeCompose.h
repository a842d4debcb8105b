#pragma once
// The "処理中" windows a new design's tree is composed in: shown modally, they run the job once
// when first shown, move the bar through it, show a failure and close with OK shortly after.
#include "controls/ui/FrmProgress.h"
#include "mainwindow/KEntry.h"
#include "mainwindow/TreeCompose.h"

#include <QStringList>
#include <array>
#include <vector>

namespace zq {

class TDbZQ;
class TVstDisp;

class TFrmTreeCompose : public TFrmProgress, private ITreeComposeProgress
{
    Q_OBJECT
public:
    // Centred over Owner; the job runs once the window shows. Always OK.
    int ShowModal(QWidget *owner);
    // Nodes the job inserted.
    int Inserted() const { return m_inserted; }

protected:
    explicit TFrmTreeCompose(TDbZQ &db, QWidget *owner);
    void SetupTree(TVstDisp *tree, bool readOnly);
    virtual int RunJob(TTreeCompose &compose) = 0;
    void showEvent(QShowEvent *event) override;

private:
    void FormActivate();
    void SetRange(int maximum, int position) override;
    int Maximum() const override;
    int Position() const override;
    void SetPosition(int position) override;
    void PumpMessages() override;

    TDbZQ &m_db;
    TVstDisp *m_tree = nullptr;
    bool m_readOnly = false;
    bool m_activated = false;
    int m_inserted = 0;
};

// 201 group: the nine code lists, works 1 to 3 x main, incidental, compensation.
class TFrmSSlctREJ2 : public TFrmTreeCompose
{
    Q_OBJECT
public:
    explicit TFrmSSlctREJ2(TDbZQ &db, QWidget *owner = nullptr);
    void Setup(TVstDisp *tree, bool readOnly, const std::array<QStringList, 9> &codes);

protected:
    int RunJob(TTreeCompose &compose) override;

private:
    std::array<QStringList, 9> m_codes;
};

// Other system classes: the ranked main and incidental classes.
class TFrmSSlctREN2 : public TFrmTreeCompose
{
    Q_OBJECT
public:
    explicit TFrmSSlctREN2(TDbZQ &db, QWidget *owner = nullptr);
    void Setup(TVstDisp *tree, bool readOnly, int gyomuKubn,
               const std::vector<TKEntryClass> &incidental, const std::vector<TKEntryClass> &main);

protected:
    int RunJob(TTreeCompose &compose) override;

private:
    int m_gyomuKubn = 0;
    std::vector<TKEntryClass> m_incidental;
    std::vector<TKEntryClass> m_main;
};

} // namespace zq
