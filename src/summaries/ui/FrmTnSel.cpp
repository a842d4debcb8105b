/*
 * Lets the user pick one work class from a two-column list. LoadList reads the classes and the
 * design's own class from the database and passes both to SetClasses, which fills the tree. The OK
 * button and a double click both end in Choose, which leaves the result in ChosenNo and
 * ChosenCode. A line's position in the tree is its index in m_classes, so the two must be filled
 * together and in the same order.
 */
#include "summaries/ui/FrmTnSel.h"

#include "controls/ui/ImageLists.h"
#include "database/DbZQ.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zq {

namespace {

// The 事業区分's image on its first class and the work class's own.
constexpr int kJigoImage = 0;
constexpr int kKubnImage = 3;

} // namespace

TFrmTnSel::TFrmTnSel(QWidget *owner)
    : TFormEx(owner)
{
    setObjectName(QStringLiteral("FrmTnSel"));
    setWindowTitle(QStringLiteral("工事区分選択"));
    TrList = new QTreeWidget(this);
    TrList->setObjectName(QStringLiteral("TrList"));
    TrList->setRootIsDecorated(false);
    TrList->setColumnCount(2);
    TrList->setHeaderLabels({QStringLiteral("事業区分"), QStringLiteral("工事区分")});
    TrList->header()->setStretchLastSection(false);
    const QFontMetrics metrics(TrList->font());
    const int jigo = metrics.horizontalAdvance(QString(30, u'X'));
    const int kubn = metrics.horizontalAdvance(QString(40, u'X'));
    TrList->setColumnWidth(0, jigo);
    TrList->setColumnWidth(1, kubn);
    // Wide enough for both columns at 30 and 40 characters of X, with 15 pixels to spare for each.
    TrList->setMinimumWidth(jigo + 15 + kubn + 15);
    OkButton = new QPushButton(QStringLiteral("開　く"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("キャンセル"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TrList);
    layout->addLayout(buttons);
    const int margin = layout->contentsMargins().left();
    resize(TrList->minimumWidth() + 4 * margin, 400);
    connect(OkButton, &QPushButton::clicked, this, [this] { Choose(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(TrList, &QTreeWidget::itemDoubleClicked, this, [this] { Choose(); });
}

void TFrmTnSel::LoadList(TDbZQ &db)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard gives the cursor back even when reading the classes throws.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    summaries::TTnkList design;
    // Start is needed only for the design's own work class, which becomes the fallback choice.
    design.Start(db);
    SetClasses(summaries::LoadTnkClasses(db), design.WorkClass);
}

void TFrmTnSel::SetClasses(std::vector<summaries::TTnkClass> classes, const QString &designClass)
{
    m_classes = std::move(classes);
    m_designClass = designClass;
    TrList->clear();
    const QList<QIcon> &images = ResImages(TResImageList::ImgLsvSmall);
    for (const summaries::TTnkClass &c : m_classes) {
        auto *item = new QTreeWidgetItem(TrList, {c.JigoName, c.KubnName});
        // A class with an empty 事業区分 name gets no image in the first column, so the image appears
        // only where a name stands.
        if (!c.JigoName.isEmpty())
            item->setIcon(0, images.value(kJigoImage));
        item->setIcon(1, images.value(kKubnImage));
    }
}

void TFrmTnSel::Choose()
{
    QTreeWidgetItem *item = TrList->currentItem();
    // The current item can be one that is not selected, so both are checked; otherwise Choose
    // could take a line the user does not see marked.
    const int row = item && item->isSelected() ? TrList->indexOfTopLevelItem(item) : -1;
    if (row < 0 || row >= int(m_classes.size())) {
        // Nothing chosen: the design's own class stands, and the list stays open.
        ChosenNo = 0;
        ChosenCode = m_designClass;
        return;
    }
    // The result is stored before accept closes the dialog, so the caller can read it as soon as
    // the modal call returns.
    ChosenNo = m_classes[size_t(row)].SeqNo;
    ChosenCode = m_classes[size_t(row)].KubnCode;
    accept();
}

} // namespace zq
