// Replaced by parameter file reading and writing.
