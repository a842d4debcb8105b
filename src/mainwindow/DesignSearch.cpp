#include "mainwindow/DesignSearch.h"

#include "foundation/DateUtil.h"
#include "foundation/LibNumber.h"
#include "foundation/ZQTypes.h"

#include <QRegularExpression>
#include <QTime>

#include <limits>

namespace zq {

namespace {

// One escape character for both databases (PostgreSQL has the backslash by default, SQLite
// none): a typed backslash is doubled and so stays a character of the text, while "%" and "_"
// keep their meaning as patterns.
const QString kLike = QStringLiteral(" LIKE ? ESCAPE '\\'");

QString LikePattern(const QString &typed)
{
    return QString(typed).replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

QString DateKey(const QString &text)
{
    const QString date = NormalizeSearchDate(text);
    return date.isEmpty() ? QString() : QString(date).remove(QLatin1Char('/'));
}

// The text with its hours, minutes and seconds written per Format's letters (H, M or N, S).
QString WriteTime(const QString &format, int h, int m, int s)
{
    QString out;
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i).toUpper();
        int run = 1;
        while (i + run < format.size() && format.at(i + run).toUpper() == c)
            ++run;
        const int value = c == QLatin1Char('H')                              ? h
                          : (c == QLatin1Char('M') || c == QLatin1Char('N')) ? m
                          : c == QLatin1Char('S')                            ? s
                                                                             : -1;
        out += value < 0
                   ? format.mid(i, run)
                   : QString::number(value).rightJustified(std::min(run, 2), QLatin1Char('0'));
        i += run;
    }
    return out;
}

} // namespace

QString TDesignConditions::WhereText() const
{
    return Clauses.isEmpty() ? QString()
                             : QStringLiteral("WHERE ") + Clauses.join(QStringLiteral(" AND "));
}

QString NormalizeSearchDate(const QString &text)
{
    try {
        return FormatDateText(text, QStringLiteral("YYYY/MM/DD"), QString());
    } catch (const EConvertError &) {
        // Not a date: the field empties, as it does for any text that is not one.
        return {};
    }
}

QString NormalizeSearchVolume(const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    // Digits and signs typed full-width read as their single-byte forms; separators of
    // thousands and blanks are dropped. Anything else makes no number (an exponent such as
    // "1e30" would otherwise lose its letter and read as another number).
    QString kept;
    for (const QChar c : text.normalized(QString::NormalizationForm_KC))
        if (c != QLatin1Char(',') && !c.isSpace())
            kept += c;
    static const QRegularExpression plain(QStringLiteral("^[+-]?([0-9]+([.][0-9]*)?|[.][0-9]+)$"));
    if (!plain.match(kept).hasMatch())
        throw EZQError(QStringLiteral("仕事量「%1」は数値として読めません。\r\n"
                                      "数字で入力してください（例：1500）。")
                           .arg(text.trimmed()));
    const Extended value = StrToFloatSafe(kept);
    if (value > std::numeric_limits<qint32>::max() || value < std::numeric_limits<qint32>::min())
        throw EZQError(QStringLiteral("仕事量「%1」は大きすぎます。").arg(text.trimmed()));
    return FloatToPlainStr(value);
}

TDesignConditions BuildDesignConditions(const TDesignSearchFields &f)
{
    TDesignConditions c;
    const auto add = [&](const QString &clause, const QVariantList &values) {
        c.Clauses << clause;
        c.Values << values;
    };
    const auto beginsWith = [&](const char *column, const QString &text) {
        if (!text.isEmpty())
            add(QString::fromLatin1(column) + kLike,
                {QString(LikePattern(text) + QLatin1Char('%'))});
    };
    beginsWith("KOJICODE", f.KojiCode);
    if (f.SystemClass) {
        add(QStringLiteral("SYSTEMKUBN = ?"), {f.SystemClass->SystemKubn});
        add(QStringLiteral("JICHITAICODE = ?"), {f.SystemClass->CityCode});
    }
    beginsWith("KOJINAME", f.KojiName);
    beginsWith("KOJITISAKI", f.KojiTisaki);
    if (const QString from = DateKey(f.KojiKokiSt); !from.isEmpty())
        add(QStringLiteral("(KOJIKOKIEND1 >= ? OR KOJIKOKIEND2 >= ?)"), {from, from});
    if (const QString to = DateKey(f.KojiKokiEnd); !to.isEmpty())
        add(QStringLiteral("KOJIKOKIST <= ?"), {to});
    beginsWith("KOJIKOSY", f.KojiKosy);
    if (const QString volume = NormalizeSearchVolume(f.KojiVolume); !volume.isEmpty())
        add(QStringLiteral("KOJIVOLUME = ?"), {qint64(StrToFloatSafe(volume))});
    beginsWith("KOJIHACHU", f.KojiHachu);
    beginsWith("KOJIKEIYAKU", f.KojiKeiyaku);
    beginsWith("KOJIATTR", f.KojiAttr);
    if (!f.KojiTekiyo.isEmpty())
        add(QStringLiteral("KOJITEKIYO") + kLike,
            {QString(QLatin1Char('%') + LikePattern(f.KojiTekiyo) + QLatin1Char('%'))});
    return c;
}

QString FormatTimeText(const QString &text, const QString &format, const QString &defaultText)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return defaultText;
    for (const char *standard : {"H:m:s", "H:m"}) {
        const QTime t = QTime::fromString(trimmed, QString::fromLatin1(standard));
        if (t.isValid())
            return WriteTime(format, t.hour(), t.minute(), t.second());
    }
    QStringList pieces =
        trimmed.split(QRegularExpression(QStringLiteral("[:.\\s]+")), Qt::SkipEmptyParts);
    int parts[3] = {0, 0, 0}; // seconds, minutes, hours
    qint64 carried = 0;
    for (int slot = 0; slot < 3; ++slot) {
        qint64 number = carried;
        if (!pieces.isEmpty()) {
            const QString piece = pieces.takeLast();
            bool ok = false;
            number = piece.toLongLong(&ok);
            if (!ok)
                throw EConvertError(QStringLiteral("'%1' は整数値ではありません。").arg(piece));
        }
        parts[slot] = int(number % 100);
        carried = number / 100;
    }
    int h = parts[2], m = parts[1], s = parts[0];
    if (!format.toUpper().contains(QLatin1Char('S'))) {
        h = m;
        m = s;
        s = 0;
    }
    if (!QTime::isValid(h, m, s))
        return defaultText;
    return WriteTime(format, h, m, s);
}

} // namespace zq
