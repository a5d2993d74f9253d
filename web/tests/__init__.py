"""The browser tests' harness: the server, the two browsers, the page
helper, the fixture worlds and the case runner (runner.main), shared by the
files of cases web/test_*.py."""
