// A program that only carries a version resource (version_probe.rc): the overwrite tests install
// it over its sibling of another version.
int main() { return 0; }
