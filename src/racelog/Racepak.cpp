/*
 * Builds the two-line weather export for one run and writes it to a fixed file in the user's data
 * folder. racepakContent parses the run's ABP, Temp and VP and refuses any row for which they give
 * no correction factor. It then joins a fixed header line with the run's cells, the export time
 * and the factor. exportRacepak builds the content before it resolves the path, and writes through
 * QSaveFile, so any failure leaves the previous file intact.
 */
#include "Racepak.h"

#include "platform/Clock.h"
#include "platform/DataFolder.h"
#include "shared/TextRules.h"

#include <QDir>
#include <QSaveFile>

namespace {
std::optional<float> singleCell(const RaceLogModel& log, qint64 row, int col)
{
    const auto v = numericValue(log.cellText(row, col));
    // A cell that numericValue cannot read gives nothing, which stops the export.
    if (!v)
        return std::nullopt;
    return toSingle(*v);
}

// A cell copied as it stands, unless it would add a field or a line to the file, or carries a
// character the single-byte file cannot hold: then the field stays empty.
QString fieldText(const RaceLogModel& log, qint64 row, int col)
{
    QString text = log.cellText(row, col);
    // For example, "12,5" gives an empty field, since the comma would shift every later column.
    // Characters above 0xFF would not survive toLatin1 at the end.
    for (const QChar ch : text)
        if (ch == u',' || ch == u'\r' || ch == u'\n' || ch.unicode() > 0xFF)
            return QString();
    return text;
}
} // namespace

std::optional<QByteArray> racepakContent(const RaceLogModel& log, qint64 row, const QDateTime& at)
{
    // Row 0 is not a run; run rows are 1 through Rows()-1.
    if (row < 1 || row >= log.Rows())
        return std::nullopt;
    const auto abp = singleCell(log, row, LogCol::ABP);
    const auto temp = singleCell(log, row, LogCol::Temp);
    const auto vp = singleCell(log, row, LogCol::VP);
    if (!abp || !temp || !vp)
        return std::nullopt;
    const auto cf = correctionFactor(*abp, *temp, *vp);
    // Numeric cells alone are not enough; correctionFactor can still refuse them.
    if (!cf)
        return std::nullopt;

    // Thirteen fields match the thirteen header names, with Dry Barometer and Wet Bulb Temp always
    // "0". The factor is rounded half-even to four decimals.
    const QStringList fields{
        formatDateTime(at, QStringLiteral("MM/dd/yyyy hh:mm:ss")),
        fieldText(log, row, LogCol::Temp),
        fieldText(log, row, LogCol::RH),
        fieldText(log, row, LogCol::ABP),
        fieldText(log, row, LogCol::PA),
        numberText(roundHalfEven(double(*cf), 4)),
        fieldText(log, row, LogCol::DA),
        fieldText(log, row, LogCol::ADR),
        fieldText(log, row, LogCol::GR),
        fieldText(log, row, LogCol::VP),
        QStringLiteral("0"),
        fieldText(log, row, LogCol::DP),
        QStringLiteral("0"),
    };
    const QString text =
        QStringLiteral(
            "mm/dd/yyyy hh:mm:ss, Temp, Humidity, Barometric Pressure, Pressure Altitude, "
            "Corr Factor, Density Alt, Air Density, Grains of Water, Vapor Pressure, "
            "Dry Barometer, Dew Point, Wet Bulb Temp\r\n")
        + fields.join(QStringLiteral(", ")) + QStringLiteral("\r\n");
    // fieldText has emptied any cell beyond Latin-1, and the rest is ASCII, so no character is
    // lost here.
    return text.toLatin1();
}

QString racepakFilePath()
{
    // Each of the two levels is created when missing.
    if (GetDataFolder(QStringLiteral("Borvenn")) == kFolderNotValid)
        return QString();
    // The first call above has made the parent, so this one only has to add the nested level.
    const QString folder = GetDataFolder(QStringLiteral("Borvenn/Racepak"));
    if (folder == kFolderNotValid)
        return QString();
    return QDir(folder).filePath(QStringLiteral("borvennracepak.dat"));
}

bool exportRacepak(const RaceLogModel& log, qint64 row)
{
    // The correction factor comes first: a run without usable weather never touches the file.
    const auto content = racepakContent(log, row, clockNow());
    if (!content)
        return false;
    const QString path = racepakFilePath();
    if (path.isEmpty())
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // On a short write, cancelWriting discards the temporary so the old file stays.
    if (file.write(*content) != content->size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString racepakWrittenText(qint64 row, const QString& path)
{
    return QStringLiteral("Run ") + QString::number(row) + QStringLiteral(" exported to Racepak: ")
           + QDir::toNativeSeparators(path);
}
