/*
 * Finds the page form of a paper and orientation: the two codes become a key, the key names an XML
 * descriptor in the form folder, and its paper size and margins fill a TCrPageForm. PageLayoutOf
 * turns such a form into a margin-free Qt page layout. A descriptor that cannot be opened, gives
 * an XML error while it is read or lacks a usable paper size yields no form.
 */
#include "output/PageForms.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

namespace zq {

QString PageFormKey(int paperCode, int orientationCode)
{
    QString prefix;
    switch (paperCode) {
    case 1:
        prefix = QStringLiteral("LT");
        break;
    case 3:
        prefix = QStringLiteral("RJ");
        break;
    case 5:
        prefix = QStringLiteral("RG");
        break;
    case 7:
        prefix = QStringLiteral("EX");
        break;
    case 8:
        prefix = QStringLiteral("A3");
        break;
    case 11:
        prefix = QStringLiteral("A5");
        break;
    case 12:
        prefix = QStringLiteral("B4");
        break;
    case 13:
        prefix = QStringLiteral("B5");
        break;
    default:
        prefix = QStringLiteral("A4");
        break;
    }
    return prefix + (orientationCode == 0 ? QStringLiteral("L") : QStringLiteral("P"));
}

namespace {

// A positive length in millimetres from an attribute; none otherwise.
std::optional<qreal> Length(const QXmlStreamAttributes &attributes, const char *name, bool zero)
{
    // A missing attribute converts as an empty text and fails, so it ends like a negative length
    // or one above 10000. Zero passes only where the caller allows it, as for margins.
    bool ok = false;
    const qreal v = attributes.value(QLatin1String(name)).toDouble(&ok);
    if (!ok || v < 0 || (v == 0 && !zero) || v > 10000)
        return std::nullopt;
    return v;
}

} // namespace

std::optional<TCrPageForm> OpenPageForm(const QString &folder, int paperCode, int orientationCode)
{
    TCrPageForm form;
    form.Key = PageFormKey(paperCode, orientationCode);
    form.PaperCode = paperCode;
    QFile file(QDir(folder).filePath(form.Key + QStringLiteral(".CRF")));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QXmlStreamReader xml(&file);
    bool havePaper = false;
    while (xml.readNextStartElement()) {
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("PageForm")) {
            const auto w = Length(a, "width", false), h = Length(a, "height", false);
            if (!w || !h)
                return std::nullopt;
            form.PaperMm = QSizeF(*w, *h);
            form.Orientation =
                a.value(QLatin1String("orientation")) == QLatin1String("landscape") ? 2 : 1;
            havePaper = true;
            continue; // into the form's children
        }
        if (xml.name() == QLatin1String("Margin")) {
            const auto l = Length(a, "left", true), t = Length(a, "top", true),
                       r = Length(a, "right", true), b = Length(a, "bottom", true);
            // The margins are taken together or not at all: one bad side leaves them at zero, and
            // the form still counts.
            if (l && t && r && b)
                form.MarginsMm = QMarginsF(*l, *t, *r, *b);
        }
        // Skipping to the element's end leaves the reader among its siblings, ready for the next
        // child of the page.
        xml.skipCurrentElement();
    }
    if (xml.hasError() || !havePaper)
        return std::nullopt;
    return form;
}

QPageLayout PageLayoutOf(const TCrPageForm &form)
{
    const QSizeF paper = form.PaperMm;
    // The size is given upright and the orientation turns it: a 297 by 210 form becomes 210 by 297
    // with Landscape. The side lengths decide this, not the form's Orientation.
    const QSizeF upright(std::min(paper.width(), paper.height()),
                         std::max(paper.width(), paper.height()));
    return QPageLayout(QPageSize(upright, QPageSize::Millimeter),
                       paper.width() > paper.height() ? QPageLayout::Landscape
                                                      : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

} // namespace zq
