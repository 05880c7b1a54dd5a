// The floor of start-up: a program that does nothing, linked with the shared
// libraries that the installer links (libstdc++, ncurses), so that what
// loading them costs shows apart from what the installer's own start-up
// costs. qxbench-startup runs it side by side with the installer.
int main() { return 0; }
