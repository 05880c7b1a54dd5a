// Placeholder until the sample-file maker lands.
int main() { return 2; }
