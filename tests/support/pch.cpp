// The object the test programs' precompiled header is made for; it holds nothing else.
