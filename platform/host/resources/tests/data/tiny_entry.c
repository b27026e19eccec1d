// Entry point of the tiny test programs: they exist for their resources, not to run.
int entry(void) { return 0; }
