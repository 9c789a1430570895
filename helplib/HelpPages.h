#pragma once

#include <QString>
#include <QStringList>

namespace helplib {

/// Where the instructions page may lie, in order: beside the program, in the installed
/// share folder, in the source tree the program was built from.
QStringList InstructionCandidates(const QString& programFolder);

/// The first candidate that is a readable file; "" when none is.
QString FindInstructions(const QStringList& candidates);

}  // namespace helplib
