# The sources mcr.so reduces words with, tried in this order (see vellum/mcr.h).
# English irregular forms first: Hunspell knows "went" and "mice" as words of their own.
exceptions verb.exc
exceptions noun.exc
exceptions adj.exc
hunspell en_US
hunspell ru_RU
