#pragma once

// Prints the logbook's figures on both engines (LogbookEngines.cpp); logEntries: how long a
// logbook `nuvctl log` lists.
void logbookEngineFigures(int logEntries);
