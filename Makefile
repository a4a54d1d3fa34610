# Thin wrapper: each target installs what is missing, configures, builds and runs.
.PHONY: test demo fuzz asan tsan
test:
	scripts/run-tests
demo:
	scripts/run-demo
fuzz:
	scripts/run-fuzz
