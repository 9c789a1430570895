#include "helplib/HelpPages.h"

#include <QFileInfo>

namespace helplib {

QStringList InstructionCandidates(const QString& programFolder) {
    QStringList candidates;
    if (!programFolder.isEmpty()) {
        candidates << programFolder + QStringLiteral("/docs/instructions.html")
                   << programFolder +
                          QStringLiteral("/../share/runevault-zindle/docs/instructions.html");
    }
#ifdef ZINDLE_SOURCE_DOCS_DIR
    candidates << QStringLiteral(ZINDLE_SOURCE_DOCS_DIR "/instructions.html");
#endif
    return candidates;
}

QString FindInstructions(const QStringList& candidates) {
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isReadable()) {
            return info.canonicalFilePath();
        }
    }
    return QString();
}

}  // namespace helplib
