/*
 * Shows what is installed: versions and names from the global settings, pictures and support lines
 * from the resource file. The constructor builds the controls and the layout with fixed texts
 * only, LoadInfo fills them, and Execute centres and shows the dialog. Execute does not load
 * anything, so LoadInfo has to be called before it. Without a resource file the pictures are
 * cleared and the support line and the link are hidden, while the version lines still appear.
 */
#include "FrmVersion.h"

#include "VCLPanel.h"
#include "foundation/DateUtil.h"
#include "foundation/Graphics.h"
#include "foundation/LibText.h"
#include "foundation/ZQRegistry.h"
#include "foundation/ZQResource.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace zq {

namespace {

// The label belongs to its parent, which deletes it; the name becomes the object name by which it
// can be found.
QLabel *NewLabel(QWidget *parent, const char *name, const QString &text = QString())
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

void SetPicture(QLabel *label, const QImage &image)
{
    // A null image clears the label, so a second load does not leave the old picture. Others are
    // stretched to the label's present size without keeping their proportions, so the label needs
    // its fixed size first.
    if (image.isNull())
        label->clear();
    else
        label->setPixmap(QPixmap::fromImage(image).scaled(label->size(), Qt::IgnoreAspectRatio,
                                                          Qt::SmoothTransformation));
}

} // namespace

TFrmVersion::TFrmVersion(QWidget *owner)
    : TFormEx(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmVersion"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    ImgIcon = NewLabel(this, "ImgIcon");
    // This size and that of the logo are the ones SetPicture scales to.
    ImgIcon->setFixedSize(63, 249);
    ImgLogo = NewLabel(this, "ImgLogo");
    ImgLogo->setFixedSize(166, 34);
    LblDescription = NewLabel(this, "LblDescription");
    LblDescription->setWordWrap(true);
    LblVersion = NewLabel(this, "LblVersion", QStringLiteral("Version"));
    LblCVersion = NewLabel(this, "LblCVersion");
    LblDBVer = NewLabel(this, "LblDBVer", QStringLiteral("Database"));
    LblCDBVer = NewLabel(this, "LblCDBVer");
    LblCDBDate = NewLabel(this, "LblCDBDate");
    LblCopyright = NewLabel(this, "LblCopyright");
    LblCopyright->setWordWrap(true);
    LblCopyright->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LblCopyright->setMinimumSize(353, 73);
    LblSupport = NewLabel(this, "LblSupport");
    LblSupport->setWordWrap(true);
    URL_Click = new TPanelURL(this);
    URL_Click->setObjectName(QStringLiteral("URL_Click"));
    URL_Click->hide();
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *versions = new QGridLayout;
    versions->addWidget(LblVersion, 0, 0);
    // The program version spans two columns, because only the database line has a date beside its
    // version; the last column takes the spare width.
    versions->addWidget(LblCVersion, 0, 1, 1, 2);
    versions->addWidget(LblDBVer, 1, 0);
    versions->addWidget(LblCDBVer, 1, 1);
    versions->addWidget(LblCDBDate, 1, 2);
    versions->setColumnStretch(2, 1);
    auto *text = new QVBoxLayout;
    text->addWidget(ImgLogo);
    text->addWidget(LblDescription);
    text->addSpacing(8);
    text->addLayout(versions);
    text->addSpacing(8);
    text->addWidget(LblCopyright, 1);
    text->addWidget(LblSupport);
    text->addWidget(URL_Click);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    text->addLayout(buttons);
    auto *main = new QHBoxLayout(this);
    main->addWidget(ImgIcon, 0, Qt::AlignTop);
    main->addSpacing(12);
    main->addLayout(text, 1);
    setMinimumSize(472, 351);
}

void TFrmVersion::LoadInfo()
{
    SetMouseCursor(this, Qt::WaitCursor);
    // The destructor gives the arrow back on leaving the method, also when one of the calls below
    // throws.
    struct Restore
    {
        QWidget *w;
        ~Restore() { SetMouseCursor(w, Qt::ArrowCursor); }
    } restore{this};
    const TZQRegistry &info = GlobalSettings;
    LblVersion->setText(QStringLiteral("Version"));
    // The product version wins; the file version stands in only when it is empty.
    const QString version = info.ProductVersion.isEmpty() ? info.FileVersion : info.ProductVersion;
    LblCVersion->setText(QStringLiteral(" : ") + version);
    LblDBVer->setText(QStringLiteral("Database"));
    LblCDBVer->setText(QStringLiteral(" : ") + info.DBVersionText);
    QString date = info.DBVersionDate;
    try {
        // If the call throws, the assignment does not happen and date still holds the stored text,
        // which is also what the empty handler relies on.
        date = FormatDateText(date, QStringLiteral("YYYY/MM/DD"), date);
    } catch (const EZQError &) {
        // A date the reader cannot take is shown as it is stored.
    }
    // An empty date leaves the label empty rather than showing a bare "(版)".
    LblCDBDate->setText(date.isEmpty() ? QString() : QStringLiteral("(%1版)").arg(date));
    LblCopyright->setText(info.VersionNotice);
    LblDescription->setText(info.ProductName.isEmpty() ? SystemName() : info.ProductName);

    QImage logo, icon;
    QString support, url;
    if (const TZQResource *res = ZQResource()) {
        TXMLNode *root = res->FindRoot();
        if (TXMLNode *images = res->FindNode(root, {QStringLiteral("ParamImage")})) {
            res->LoadPicture(logo, images, QStringLiteral("VersionLogo"));
            res->LoadPicture(icon, images, QStringLiteral("VersionIcon"));
        }
        TXMLNode *supportInfo =
            res->FindNode(root, {QStringLiteral("ParamInfo"), QStringLiteral("SupportInfo")});
        // The lines appear in this order and blank entries are left out, so a file with only
        // Company and TEL gives two lines without a gap.
        for (const char *name : {"Company", "EMail", "TEL"}) {
            const QString line = res->ReadString(supportInfo, QLatin1String(name)).trimmed();
            // Line ends are brought to a single line feed after each append, so the label text has
            // one kind of break.
            if (!line.isEmpty())
                support =
                    AppendLine(support, line).replace(QLatin1String("\r\n"), QLatin1String("\n"));
        }
        url = res->ReadString(supportInfo, QStringLiteral("URL")).trimmed();
    }
    SetPicture(ImgLogo, logo);
    SetPicture(ImgIcon, icon);
    // The label and the link panel are hidden when they have nothing to show, and shown again if a
    // later load finds a text.
    LblSupport->setText(support);
    LblSupport->setVisible(!support.isEmpty());
    URL_Click->setVisible(!url.isEmpty());
    if (!url.isEmpty())
        URL_Click->SetURL(url);
}

int TFrmVersion::Execute(QWidget *owner)
{
    CenterOnControl(owner);
    return ShowModalForm();
}

} // namespace zq
