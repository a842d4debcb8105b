/*
 * Takes over data from another design, first asking the user and then running the import inside a
 * window that starts it by itself. RunImportZQD leads the whole path: choose a file, confirm, read
 * it into the reference work tables, import from them and drop them again. RunSectionImport uses
 * the same window without the file steps. The window passes itself to the import as its progress
 * receiver, and results are 1 for success and 2 for everything else.
 */
#include "revisions/ui/FrmImportZQD.h"

#include "controls/ui/ControlsResources.h"
#include "database/DbTblTool.h"
#include "database/DbZQ.h"
#include "foundation/ErrorLog.h"
#include "foundation/Labels.h"
#include "foundation/ZQTypes.h"
#include "mainwindow/VstDisp.h"
#include "mainwindow/ui/FrmIO.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>

namespace zq {

TFrmSlctImpTyp::TFrmSlctImpTyp(QWidget *owner)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("FrmSlctImpTyp"));
    setWindowTitle(ExpandDesignWord(QStringLiteral("$$データの取り込み")));
    setWindowIcon(ControlsIcon(QStringLiteral("import")));
    LblTitle = new QLabel(QStringLiteral("取り込み対象の工種"), this);
    LblTitle->setObjectName(QStringLiteral("LblTitle"));
    LblDesc = new QLabel(QStringLiteral("複写先の種別が未作成のデータのみ取り込みを行う　"
                                        "(複写先の種別が作成済みのデータは取り込まない）"),
                         this);
    LblDesc->setObjectName(QStringLiteral("LblDesc"));
    LblDesc->setWordWrap(true);
    LblDesc->setMinimumWidth(LblDesc->fontMetrics().horizontalAdvance(QString(24, u'＿')));
    BtnOK =
        new QPushButton(ControlsIcon(QStringLiteral("import")), QStringLiteral("取り込み"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnCancel =
        new QPushButton(ControlsIcon(QStringLiteral("abort")), QStringLiteral("キャンセル"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(LblTitle, 0, 0, 1, 3);
    grid->addWidget(LblDesc, 1, 0, 1, 3);
    grid->setRowMinimumHeight(2, 8);
    grid->addWidget(BtnOK, 3, 1);
    grid->addWidget(BtnCancel, 3, 2);
    grid->setColumnStretch(0, 1);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    connect(BtnOK, &QPushButton::clicked, this, [this] { done(1); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(2); });
}

int TFrmSlctImpTyp::ShowModalOver(QWidget *owner)
{
    adjustSize();
    CenterOnOwner(owner);
    const int result = ShowModalForm();
    // Escape or the close button ends a dialog with 0, which becomes 2 here, the same as the
    // cancel button.
    return result == 1 ? 1 : 2;
}

TFrmImportZQD::TFrmImportZQD(QWidget *owner)
    : TFrmRunOnShow(owner, ExpandDesignWord(QStringLiteral("$$データ取り込み")),
                    ExpandDesignWord(QStringLiteral("$$データ処理中、しばらくお待ち下さい。")))
{
    setObjectName(QStringLiteral("FrmImportZQD"));
    setWindowIcon(ControlsIcon(QStringLiteral("import")));
}

void TFrmImportZQD::Setup(TVstDisp &tree, TImportMode mode, int section)
{
    m_import.Setup(tree, mode, section);
}

int TFrmImportZQD::ShowImport(QWidget *owner)
{
    ShowModalOver(owner);
    // A window that never started its job, a failed import and an import that took nothing all
    // give 2.
    return HasRun() && !Failed() && m_import.Imported() ? 1 : 2;
}

void TFrmImportZQD::Execute()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The override cursor is a stack, so each set needs one restore, also when the import throws.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    try {
        m_import.Execute(this);
    } catch (...) {
        // A refused design: the window goes before the message is shown.
        hide();
        throw;
    }
}

void TFrmImportZQD::Phase(const QString &message, int position)
{
    // An empty message keeps the text of the phase before, so a call can move the bar alone.
    if (!message.isEmpty())
        SetMessage(message);
    SetPosition(position);
    // Repaints the window during the import but leaves clicks and keys waiting, so the user cannot
    // start anything in the middle of it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

int RunSectionImport(TVstDisp &tree, int section, QWidget *owner)
{
    TFrmImportZQD form(owner);
    form.Setup(tree, TImportMode::Section, section);
    return form.ShowImport(owner);
}

bool RunImportZQD(TDbZQ &db, TVstDisp &tree, QWidget *owner,
                  const std::function<QString(QFileDialog &dialog)> &choose)
{
    TFrmIO io(db, owner);
    io.Setup(&tree, TFrmIOMode::Read, true, QStringLiteral("$$データの取り込み"));
    // A given Choose replaces running the dialog here. A cancelled dialog gives an empty name,
    // which ends the command before any table is touched.
    const QString file = choose ? choose(io.OpenDialog())
                         : io.OpenDialog().exec() == QDialog::Accepted
                             ? io.OpenDialog().selectedFiles().value(0)
                             : QString();
    if (file.isEmpty())
        return false;
    if (TFrmSlctImpTyp(owner).ShowModalOver(owner) != 1)
        return false;
    const QString side = db.WorkId() + kWorkRefSuffix;
    // The other design's tables are only read: they go whatever the import did.
    const auto drop = qScopeGuard([&] {
        try {
            TDbTblTool tool(&db);
            db.DropWorkSet(tool, side);
            db.SchemaChanged();
        } catch (...) {
            // The guard runs in a destructor, where an escaping exception would end the program,
            // so a failed drop is only logged.
            LogCurrentError("dropping the reference work of a design-data import");
        }
    });
    if (io.Execute(file) != 1)
        return false;
    TFrmImportZQD form(owner);
    form.Setup(tree, TImportMode::Reference, -1);
    return form.ShowImport(owner) == 1;
}

} // namespace zq
