// The parent project's own library, named like dotloom's former one.
int parentAnswer() { return 42; }
