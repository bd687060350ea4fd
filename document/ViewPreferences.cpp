/*
 * Converts the set of shown view groups to and from narrower bit masks, and decides whether the
 * background drawing a project names may be opened. Folding drops high bits after carrying some
 * into an older group; unfolding copies an old bit to its later groups. The drawing check goes
 * from tests on the name alone to tests on the file system, and stops at the first refusal.
 */
#include "document/ViewPreferences.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStringList>

namespace tarvelo {

namespace {

constexpr unsigned bit(int i) {
    return 1u << i;
}

bool anyOf(unsigned set, std::initializer_list<int> bits) {
    for (int i : bits) {
        if (set & bit(i))
            return true;
    }
    return false;
}

// The water-table points follow the water-table line in every older form.
unsigned withWaterTablePoints(unsigned set) {
    // Bit 16 is overwritten, not just added: 0x40 becomes 0x10040, while 0x10000 with bit 6 clear
    // becomes 0.
    return (set & bit(6)) ? (set | bit(16)) : (set & ~bit(16));
}

// Windows reserves these names in every folder for devices.
bool isDeviceName(const QString &fileName) {
    static const QStringList names = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                      QStringLiteral("NUL")};
    // Only the part before the first dot counts, so "con.png" is tested as "CON".
    const QString base = fileName.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    if (names.contains(base))
        return true;
    // COM1 and LPT9 match, COM0 and COM10 do not. The size test comes first, so at(3) exists.
    return base.size() == 4 && (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))) &&
           base.at(3) >= QLatin1Char('1') && base.at(3) <= QLatin1Char('9');
}

bool isNetworkName(const QString &path) {
    return path.startsWith(QLatin1String("//")) || path.startsWith(QLatin1String("\\\\"));
}

bool isOnNetworkFileSystem(const QString &path) {
    static const QStringList types = {
        QStringLiteral("nfs"),   QStringLiteral("nfs4"),  QStringLiteral("cifs"),       QStringLiteral("smb"),
        QStringLiteral("smb2"),  QStringLiteral("smbfs"), QStringLiteral("fuse.sshfs"), QStringLiteral("sshfs"),
        QStringLiteral("afs"),   QStringLiteral("9p"),    QStringLiteral("davfs"),      QStringLiteral("fuse.davfs"),
        QStringLiteral("ncpfs"), QStringLiteral("coda")};
    // A mounted share can have an ordinary path, so the volume's type is asked. A volume that
    // cannot be determined counts as not on the network.
    const QStorageInfo storage(path);
    return storage.isValid() && types.contains(QString::fromLatin1(storage.fileSystemType()).toLower());
}

} // namespace

unsigned viewGroupsSixteenMask(unsigned set) {
    unsigned mask = set & 0xffffu;
    if (set & bit(16))
        mask |= bit(6);
    return mask;
}

unsigned viewGroupsThirteenMask(unsigned set) {
    unsigned mask = set & 0x1fffu;
    if (anyOf(set, {13, 14, 15}))
        mask |= bit(3);
    return mask;
}

unsigned viewGroupsNineMask(unsigned set) {
    // Keeps bits 0 to 8. The fold loses detail: 0x200 becomes 0x1, which viewGroupsFromNine turns
    // into 0x601, so group 10 comes back shown as well.
    unsigned mask = set & 0x1ffu;
    if (anyOf(set, {13, 14, 15}))
        mask |= bit(3);
    if (anyOf(set, {9, 10}))
        mask |= bit(0);
    if (anyOf(set, {11, 12}))
        mask |= bit(5);
    return mask;
}

unsigned viewGroupsFromSixteen(unsigned mask) {
    return withWaterTablePoints(mask & 0xffffu);
}

unsigned viewGroupsFromThirteen(unsigned mask) {
    unsigned set = mask & 0x1fffu;
    if (mask & bit(3))
        set |= bit(13) | bit(14) | bit(15);
    return withWaterTablePoints(set);
}

unsigned viewGroupsFromNine(unsigned mask) {
    unsigned set = mask & 0x1ffu;
    if (mask & bit(0))
        set |= bit(9) | bit(10);
    if (mask & bit(5))
        set |= bit(11) | bit(12);
    if (mask & bit(3))
        set |= bit(13) | bit(14) | bit(15);
    // Bit 6 is among the nine, so it can decide bit 16 here. A full 0x1ff passes every branch and
    // gives 0x1ffff.
    return withWaterTablePoints(set);
}

BackgroundFileCheck backgroundFileToOpen(const BackgroundImageState &state, const QString &projectPath) {
    BackgroundFileCheck check;
    const QString named = state.file;
    // Path and refusal both stay empty: there is nothing to open and nothing to report.
    if (named.trimmed().isEmpty())
        return check;
    const auto refused = [&check](const QString &sentence) {
        check.refusal = sentence;
        return check;
    };
    const QString onNetwork = QStringLiteral("The background drawing \"%1\" is on a network path and was not "
                                             "opened; choose it in the background dialog to show it.")
                                  .arg(named);
    // Comes before any query on the file, since merely asking whether a file on a share exists can
    // reach out to the network.
    if (isNetworkName(named))
        return refused(onNetwork);
    QString path = named;
    if (QFileInfo(named).isRelative()) {
        if (projectPath.isEmpty())
            return refused(QStringLiteral("The background drawing \"%1\" is named without its folder and the "
                                          "project has not been saved, so it was not opened.")
                               .arg(named));
        // Joined to the project's folder; QFileInfo alone would resolve the name against the
        // working directory of the process.
        path = QFileInfo(QFileInfo(projectPath).absolutePath(), named).absoluteFilePath();
    }
    path = QDir::cleanPath(path);
    // Tested again, because a plain relative name joined to a project folder on a share can give a
    // network path.
    if (isNetworkName(path))
        return refused(onNetwork);
    const QFileInfo info(path);
    if (!info.exists())
        return refused(QStringLiteral("The background drawing \"%1\" was not found.").arg(named));
    // isFile() follows links and is false for devices, pipes and sockets.
    if (!info.isFile() || isDeviceName(info.fileName()))
        return refused(
            QStringLiteral("The background drawing \"%1\" is not a regular file and was not opened.").arg(named));
    if (isOnNetworkFileSystem(info.absoluteFilePath()))
        return refused(onNetwork);
    // A file of exactly the limit, 268435456 bytes, still passes.
    if (info.size() > kMaxBackgroundFileBytes)
        return refused(QStringLiteral("The background drawing \"%1\" is larger than %2 MB and was not opened.")
                           .arg(named, QString::number(kMaxBackgroundFileBytes / (1024 * 1024))));
    // The canonical path has its links resolved, but is empty if the file has vanished since the
    // checks; the absolute path then stands in.
    check.path = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    return check;
}

} // namespace tarvelo
