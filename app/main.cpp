// Program entry. Start-up and shut-down grow here as the subsystems land.
int main(int, char**) { return 0; }
