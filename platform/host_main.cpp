// Placeholder until the host's main lands.
int main() { return 2; }
