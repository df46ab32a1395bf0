#pragma once

#include <QString>

// The application style sheet for the current interface metrics and the
// interface scale in percent that the program started with. The metrics must
// be built first (buildUiMetrics() calls this).
QString composeAppStyleSheet(int startupScalePercent);

// The extra spacing of the settings form's check boxes for a scale (0 for a
// scale without an entry in scaleSpacingTable).
int scaleSpacingExtra(int startupScalePercent);
